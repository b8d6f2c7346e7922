// toutf, fromutf and utf convert a text of any length (here 10^6
// characters, far beyond 64 KB), plain and beyond ASCII, with entities.
// utf refuses an entity that is no character: a surrogate, or beyond
// U+10FFFF; a byte that starts no UTF-8 character decodes as its
// character of code page 1252. A string cannot hold the character 0:
// chartoutf and chartostr report it instead of dropping what follows.
// runs in a temporary directory
n=10^6;
s=chartostr(97*ones(1,n));
[strlen(toutf(s)), strlen(fromutf(toutf(s))), strlen(utf(s))]
u=chartostr(228*ones(1,n));
t=toutf(u); [strlen(t), strtochar(substring(t,n-1,n))]
f=fromutf(chartoutf(228*ones(1,n))); [strlen(f), strtochar(substring(f,1,2))]
e=utf(strrepl(s,"a","&auml;")); [strlen(e), strtochar(substring(e,n,n))]
utf("&#55296;")
utf("&#57343;")
utf("&#1114112;")
strtochar(utf("&#55295;&#57344;&#1114111;"))
open("bytes.txt","w"); putchar([97,128,98,226,130,255]); close();
open("bytes.txt","r"); r=getline(); close();
strtochar(utf(r))
chartoutf([65,0,66])
chartoutf(0)
chartostr([72,105,0])
chartoutf([65,66])
