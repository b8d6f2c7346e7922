// setting CODE_PAGE=1252
// In code page 1252 a program file is read in 1252 unless all of it is
// valid UTF-8 with characters beyond ASCII: then it is UTF-8, and what
// 1252 cannot hold becomes "?".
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
