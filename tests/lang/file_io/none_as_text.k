// `none` is no text: where a builtin needs a text or a file name it is
// refused with the builtin's own message, and no file named by its byte is
// made. Where `none` means "left out" it still does.
// runs in a temporary directory
savepng(none,10,10,1)
saveps(none)
savesvg(none,10,10)
open(none,"w")
open(none)
open("a.txt",none)
fileexists(none)
makedir(none)
changedir(none)
filecopy(none,"b.txt")
dir(none)
load(none)
cd(none)
path(none)
dump(none)
exec(none,"","",0,0,1)
strlen(none)
toutf(none)
userformat(none)
// Left out: the separator and the decimal mark of print.
print(1234.5,1,10,none,none)
// Nothing was made.
isempty(dir("*"))
