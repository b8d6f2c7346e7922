// brent where the first step leaves f as it is in double: (x - 1e5)^2 at
// 0 and at epsilon are the same number, so the step grows until f changes
// and the march goes on from there.
function sq(x,c) := (x-c)^2
brent("sq",0,0,1e-10,1e5)
brent("sq",0,0,1e-10,-1e5)
brent("sq",5,1e-12,1e-10,3e9)
// a function level everywhere: a point near the start
function level(x) := 2
abs(brent("level",7,0.5,1e-10)-7) <= 0.5
