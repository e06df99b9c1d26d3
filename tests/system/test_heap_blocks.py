"""A whole game of the built program under valgrind, with every block still
there at exit: the game's own code allocates none. The C library may give
standard output a stream buffer; and only a program built with exceptions
(a builder's -fexceptions) has libstdc++'s emergency pool, set aside once at
start-up, of the size that libstdc++ gives it."""

import os
import re

from flags import has_exceptions

# libstdc++'s pool: 64 exceptions of 1 KiB, and room for as many dependent
# ones, on a 64-bit system; less on a 32-bit one.
EMERGENCY_POOL_BYTES = 72704

RECORD = re.compile(r"([0-9,]+) bytes in ([0-9,]+) blocks are .* in loss record")


def number(text):
    return int(text.replace(",", ""))


def loss_records(log):
    """Each loss record: its bytes, its blocks, the first caller of the
    allocator, and its lines."""
    records = []
    record = None
    for line in log.splitlines():
        line = re.sub(r"^==[0-9]+== ?", "", line)
        found = RECORD.search(line)
        if found:
            record = {"bytes": number(found[1]), "blocks": number(found[2]),
                      "caller": "", "lines": [line]}
            records.append(record)
        elif record and re.match(r" +(at|by) ", line):
            record["lines"].append(line)
            if not record["caller"] and re.match(r" +by ", line):
                record["caller"] = line
        else:
            record = None
    return records


def test_whole_game(run, build_facts, scratch):
    log = scratch / "valgrind.log"
    # A builder may preload a library into every program (libfaketime, to
    # move the clock), whose own heap blocks are none of the game's.
    environment = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    # With the clean-up at exit turned off every block is still there at the
    # end, and valgrind lists each one with the calls that allocated it.
    result = run([build_facts["valgrind"], "--run-libc-freeres=no",
                  "--run-cxx-freeres=no", "--leak-check=full",
                  "--show-leak-kinds=all", f"--log-file={log}", build_facts["program"]],
                 stdin=f"{build_facts['source_dir']}/bench/whole_game.in",
                 env=environment)
    result.expect_status(0)
    text = log.read_text(encoding="utf-8", errors="replace")
    usage = re.search(r"total heap usage: ([0-9,]+) allocs", text)
    assert usage, f"valgrind gave no heap summary:\n{text}"
    allocations = number(usage[1])

    exceptions = has_exceptions(build_facts)
    stream_buffers, pools, strangers = 0, [], []
    for record in loss_records(text):
        if "_IO_file_doallocate" in record["caller"]:
            stream_buffers += record["blocks"]
        elif exceptions and "eh_alloc" in record["caller"]:
            pools.append(record)
        else:
            strangers.append("\n".join(record["lines"]))

    if exceptions:
        premise = ("built with exceptions (the builder's -fexceptions): "
                   "libstdc++'s emergency pool allowed")
    else:
        premise = "built without exceptions: no emergency pool"
    pool_bytes = sum(record["bytes"] for record in pools)
    print(f"heap blocks: {premise}; {allocations} allocated, {stream_buffers} "
          f"stream buffers, {len(pools)} pool blocks of {pool_bytes} bytes")
    assert not strangers, "heap blocks from elsewhere:\n" + "\n\n".join(strangers)
    assert stream_buffers <= 1, \
        f"{stream_buffers} stream buffers, but only standard output should have one"
    assert sum(record["blocks"] for record in pools) <= 1, "more than one pool"
    assert pool_bytes <= EMERGENCY_POOL_BYTES, \
        f"an emergency pool of {pool_bytes} bytes, more than libstdc++'s own"
    assert allocations == stream_buffers + len(pools), (
        f"{allocations} blocks allocated, but only {stream_buffers + len(pools)} "
        "still there at exit: something was allocated and released")
