// fit: least squares by Householder reflections. Polynomials of degree 9
// and 12 through 50 points of [0, 1] (numpy's lstsq comes within 1.9e-11
// and 1e-8 of the coefficients; the normal equations within 2.5e-5, and
// not at all at degree 12).
t=linspace(0,1,49)'; A=t^(0:9); c=(1:10)'/10; b=A.c;
max(abs(fit(A,b)-c)') < 1e-9
A=t^(0:12); c=(1:13)'/13; b=A.c;
max(abs(fit(A,b)-c)') < 1e-6
// the backslash of "matlab on" is fit
A=t^(0:9); c=(1:10)'/10; b=A.c;
matlab on;
max(abs(A\b-c)') < 1e-9
matlab off;
// several right-hand sides, complex values, and the residual of an
// inconsistent system orthogonal to the columns
A=[1,1;1,2;1,3;1,4]; B=[6,1;5,2;7,3;10,4];
fit(A,B)
A=[1,1i;1,2;1i,3]; b=[1;2;3i]; max(abs(fit(A,b)-[30-4i;6i]/17)') < 1e-14
A=[1,1;1,2;1,3;1,4]; b=[1;3;2;5]; x=fit(A,b); max(abs(A'.(A.x-b))') < 1e-14
// square systems go to \; a column of zeros and a b of the wrong size
fit([2,0;0,4],[2;4])
fit([1,0;1,0;1,0],[1;2;3])
fit([1,0;0,1;1,1],[1;2])
