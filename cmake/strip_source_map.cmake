# Copies the script INPUT to OUTPUT without its source map comment, which
# names a file that the copy does not bring along.
file(READ ${INPUT} script)
string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*\n?$" "\n" script "${script}")
file(WRITE ${OUTPUT} "${script}")
