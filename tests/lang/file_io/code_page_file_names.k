// Under code page 1252 on a UTF-8 system, names cross between the code
// page and the file system in both directions: files this program makes
// carry their names as the system shows them, and files made outside are
// found and listed by their names; a character the code page cannot hold
// is listed as "?".
// setting CODE_PAGE=1252
// locale C.UTF-8
// runs in a temporary directory
// outside file extern_ä.txt
// outside file extern_漢.txt
// leaves file cp_ä.txt
// leaves file ordner_ä/bild_ä.png
// leaves file ordner_ä/bild_ä.svg
// leaves file ordner_ä/bild_ä.eps
// leaves file prog_ä.k
// leaves file dump_ä.txt
open("cp_ä.txt","w"); writeln("geschrieben"); close();
open("extern_ä.txt"); eof(), close();
dir("*_ä.txt")
dir("extern_*")
fileexists("extern_ä.txt"), fileexists("cp_ä.txt")
filecopy("cp_ä.txt","kopie_ä.txt");
open("kopie_ä.txt","r"); getline(), close();
fileremove("kopie_ä.txt"); fileexists("kopie_ä.txt")
makedir("ordner_ä")
d=changedir("ordner_ä"); substring(d,strlen(d)-7,strlen(d))
savepng("bild_ä",10,10,1)
savesvg("bild_ä",10,10)
saveps("bild_ä")
changedir("..");
dir("ordner_ä/*")
searchfile("ordner_ä/*.svg")
open("prog_ä.k","w"); writeln("geladen=5;"); close();
load "prog_ä.k"; geladen
open("ordner_ä/weg_ä.k","w"); writeln("weg=7;"); close();
path "ordner_ä;."; load("weg_ä"); weg
dump "dump_ä.txt"; dump;
