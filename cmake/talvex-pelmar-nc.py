#!/usr/bin/env python3
"""Writes talvex-pelmar-nc.xml, the MIME package for NC programs.

The NC type's signatures are byte patterns at offsets or in ranges, with
masks, nested where every level must hold: the alternatives of a rule are
spelt out one by one, hundreds of them, so they are made here and the XML is
kept in the source tree as written. Run: python3 cmake/talvex-pelmar-nc.py
"""
import os

# (value byte, mask byte) items; a pattern is a list of them.
def lit(text):
    return [(ord(c), 0xFF) for c in text]

def word(letter):  # an address letter, read in either case as the editor does
    return [(ord(letter), 0xDF)]

DIGIT = [(ord("0"), 0xF0)]                        # "0" under F0: a digit (or ":" to "?")
GUARDED = [[(ord("0"), 0xF8)], [(ord("8"), 0xFE)]]  # a digit that a key's "=" cannot pass for
LETTER = [(ord("A"), 0xC0)]                       # "A" under C0: a letter of either case
LINE_ENDS = ["\n", "\r\n"]

def escape(code):
    c = chr(code)
    if c == "\n":
        return "\\n"
    if c == "\r":
        return "\\r"
    if c == "\\":
        return "\\\\"
    return {"<": "&lt;", ">": "&gt;", "&": "&amp;", '"': "&quot;"}.get(c, c)

def match(offset, pattern, children=(), indent=3):
    pad = "    " * indent
    value = "".join(escape(v) for v, _ in pattern)
    attrs = f'type="string" offset="{offset}" value="{value}"'
    if any(m != 0xFF for _, m in pattern):
        attrs += ' mask="0x' + "".join(f"{m:02X}" for _, m in pattern) + '"'
    if not children:
        return [f"{pad}<match {attrs}/>"]
    lines = [f"{pad}<match {attrs}>"]
    for child in children:
        lines += child(indent + 1)
    lines.append(f"{pad}</match>")
    return lines

def node(offset, pattern, children=()):
    return lambda indent: match(offset, pattern, children, indent)

def comment(text):
    def emit(indent):
        pad = "    " * indent
        body = text.strip("\n").split("\n")
        out = [f"{pad}<!-- {body[0]}"]
        out += [f"{pad}     {line}" for line in body[1:]]
        out[-1] += " -->"
        return out
    return emit

# Words that start a block, with the digit counts looked for.
BLOCK_WORDS = [("N", 5), ("G", 3), ("M", 3)]

def start_words():  # a line that starts with a block's word: N, G or M and a digit
    return [word(w) + DIGIT for w, _ in BLOCK_WORDS]

def start_words_checked():
    """A line that starts with a block's word followed by a guarded digit, a
    letter, the line's end or a blank and a letter: not a key (N1=, G1 = x)."""
    tails = GUARDED + [LETTER, lit("\n"), lit("\r"), lit(" ") + LETTER]
    return [word(w) + DIGIT + t for w, _ in BLOCK_WORDS for t in tails]

def program_number(counts, ends):
    return [word("O") + DIGIT * n + lit(e) for n in counts for e in ends]

def two_words(words, shapes):
    return [word(w) + DIGIT * n + s for w, most in words for n in range(1, most + 1) for s in shapes]

def later_lines(start, patterns):
    """Another line, after the one that ends at start or later."""
    return [node(f"{start}:512", lit("\n") + p) for p in patterns]

def signatures():
    out = []
    # "%" at the start ------------------------------------------------------
    out.append(comment('''"%" starts the tape but also MATLAB, TeX and PostScript files (where
a line may start like a block: "M1 A" and "O10 (1)" are MATLAB
commands, "M1" shows a variable): more than one line must read as a
block. The second line is a program number (O1000, O1000 (NAME)) or
a block of two words (N10 G90, N10G90, G90 G0, M3 S1000) and a later
line starts with a block's word; or the "%" is followed on its own
line by the program number (%O1000, % O1000, %1000), or on the next
line by a "(" comment, and a later line starts with a block's word
that is no key (N1=, G1 = x).'''))
    second_line = program_number(range(2, 6), ["\n", "\r", "(", " ("]) + two_words(
        BLOCK_WORDS, [lit(" ") + LETTER, LETTER + DIGIT, LETTER + lit("-"), LETTER + lit(".")])
    for end in LINE_ENDS:
        first = "%" + end
        at = len(first)
        out.append(node(0, lit(first), [node(at, p, later_lines(at + 1, start_words())) for p in second_line]))
    for end in LINE_ENDS:
        first = "%" + end + "("
        out.append(node(0, lit(first), later_lines(len(first), start_words_checked())))
    for head in [lit("%") + word("O") + DIGIT, lit("% ") + word("O") + DIGIT, lit("%") + DIGIT]:
        out.append(node(0, head, later_lines(1, start_words_checked())))

    # No "%": the first line --------------------------------------------------
    out.append(comment('''No "%": the first line reads as a program number (O1000, O1000
(NAME)) or a block of two words (N10 G90, G90G0, O1000 G90) and a
later line starts with a block's word; or it is a word alone
followed by a line that starts with a block's word (G90, then G0
...); "O2 saturation", "N2 purge" or "G7 chord" are notes.'''))
    first_line = program_number(range(1, 6), ["\n", "\r", "(", " ("]) + two_words(
        [("N", 5), ("G", 3), ("O", 5)],
        [lit(" ") + LETTER + DIGIT, lit(" ") + LETTER + lit("-"), lit(" ") + LETTER + lit("."),
         LETTER + DIGIT, LETTER + lit("-"), LETTER + lit(".")])
    out += [node(0, p, later_lines(1, start_words())) for p in first_line]
    for w, most in [("N", 5), ("G", 3)]:
        for n in range(1, most + 1):
            for end in LINE_ENDS:
                out += [node(0, word(w) + DIGIT * n + lit(end) + s) for s in start_words()]
    out.append(node(0, lit("/"), [node(1, s, later_lines(1, start_words())) for s in start_words()]))

    # A comment first -----------------------------------------------------------
    out.append(comment('''A comment first, "(" or ";" (INI files start with one too and hold
keys such as N1= or G0=; notes, Lisp and other texts may have a line
that starts like a block): two lines must start with a block's word,
told apart by how the line before each ends: one (or a program
number) after a line that ends in ")" (after "(") or in a letter
(after ";"), and one after a line that ends in a digit or "." as
blocks do, that word being no key (N1=, G1 = x).'''))
    for first, before in [("(", lit(")")), (";", LETTER)]:
        children = []
        for end in LINE_ENDS:
            after_number = [b + lit(end) + s for b in GUARDED + [lit(".")] for s in start_words_checked()]
            for s in start_words() + [word("O") + DIGIT]:
                children.append(node("1:512", before + lit(end) + s,
                                     [node("1:512", p) for p in after_number]))
        out.append(node(0, lit(first), children))
    return out

def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "talvex-pelmar-nc.xml")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    head, rest = text.split('        <magic priority="40">\n', 1)
    _, tail = rest.split("        </magic>\n", 1)
    lines = ['        <magic priority="40">']
    for emit in signatures():
        lines += emit(3)
    lines.append("        </magic>")
    with open(path, "w", encoding="utf-8") as f:
        f.write(head + "\n".join(lines) + "\n" + tail)

if __name__ == "__main__":
    main()
