import pathlib, signal, sys, hexnote
signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # a reader that goes away (| head) ends it quietly
# The names in a Java class file: its constant pool's strings, a 2-byte big-endian count each.
for string in hexnote.strings(pathlib.Path(sys.argv[1]), shape="u16be:utf8"):
    if string.text.isidentifier():
        print(string.text)
