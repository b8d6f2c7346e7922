// Program files load by the rule for text from outside: in a file of code
// page 1252 each byte that starts no UTF-8 sequence is its 1252 character,
// so its comment block, strings and help lines print as UTF-8; a UTF-8 file
// keeps its characters.
load "files/latin"
gruss()
strlen(gruss())
help gruss
load "files/unicode"
hallo()
strlen(hallo())
help hallo
path "files"
help latin
help unicode
