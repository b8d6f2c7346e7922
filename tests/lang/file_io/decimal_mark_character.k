// The decimal mark is one character, in UTF-8 of several bytes: "·" and
// "€" are accepted, and getvector and getvectorline read them whole as a
// decimal point. A character that only begins like the mark is no mark.
// runs in a temporary directory
setdecimaldot("·")
setdecimaldot("€")
setdecimaldot("·")
setdecimaldot("ab")
setdecimaldot("")
open("m.txt","w"); writeln("1·5 -2·25 x 3©4 ·5"); writeln("0·5;7·"); close();
open("m.txt","r"); {v,k}=getvector(5); v, k
"<"|getline()|">"
{v,k,l}=getvectorline(5); v, k, l
close();
// The byte after the last number read stays in the file.
open("m.txt","r"); {v,k}=getvector(1); v, getchar(), close();
setdecimaldot("€");
open("e.txt","w"); writeln("3€25 -1€5 €€5"); close();
open("e.txt","r"); {v,k}=getvector(9); v, close();
setdecimaldot(".");
