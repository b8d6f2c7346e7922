// In code page 1252 too, toutf, fromutf and utf convert a text of any
// length (10^6 characters, each one byte here and two in UTF-8), and utf
// refuses a surrogate.
// setting CODE_PAGE=1252
n=10^6;
u=chartostr(228*ones(1,n));
t=toutf(u); [strlen(t), strtochar(substring(t,n-1,n))]
f=fromutf(t); [strlen(f), strtochar(substring(f,1,2))]
e=utf(strrepl(u,"ä","&euro;")); [strlen(e), strtochar(substring(e,n,n))]
g=fromutf(e); [strlen(g), all(strtochar(g) == 128)]
utf("&#55296;")
