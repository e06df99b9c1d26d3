# Writes the site's service worker, OUTPUT, from TEMPLATE: the files it keeps
# for playing offline, FILES (names in SITE_DIR, the page's folder), each
# with its SHA-256, and a cache name made from their contents, so that any
# change to the site gives the worker a new cache and the browser a new
# worker.
set(digests "")
# The page is also asked for by its folder's name, which is the start URL.
file(SHA256 ${SITE_DIR}/index.html digest)
set(quoted "'./', ")
set(quoted_digests "'${digest}', ")
foreach(name IN LISTS FILES)
  file(SHA256 ${SITE_DIR}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  string(APPEND quoted "'${name}', ")
  string(APPEND quoted_digests "'${digest}', ")
endforeach()
string(SHA256 site_digest "${digests}")
string(SUBSTRING ${site_digest} 0 16 SITE_HASH)
string(REGEX REPLACE ", $" "" SITE_FILES "${quoted}")
string(REGEX REPLACE ", $" "" SITE_DIGESTS "${quoted_digests}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
