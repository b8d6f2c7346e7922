// Products large enough for the library's kernel agree with the sums taken
// one by one, for every shape; infinities and NaN reach the entries they
// reach in those sums, with the same signs.
seed(3); A=random(90,70)-0.5; B=random(70,110)-0.5; C=A.B;
D=zeros(90,110); loop 1 to 90; i=#; loop 1 to 110; D[i,#]=sum(A[i,:]*B[:,#]'); end; end;
all(abs(C-D)<1e-14)
Z=A+1i*(1-A); P=Z.B; Q=zeros(90,110)+0i; loop 1 to 90; i=#; loop 1 to 110; Q[i,#]=sum(Z[i,:]*B[:,#]'); end; end;
all(abs(P-Q)<1e-14)
P=B'.Z'; all(abs(P-Q')<1e-14)
v=random(1,100000); w=random(100000,1); abs(v.w-sum(v*w'))<1e-10*sum(v*w')
c=random(300,1); r=random(1,300); all(c.r==c*r)
size(zeros(0,300).random(300,300)), size(random(300,300).zeros(300,0))
zeros(3,0).zeros(0,2)
A=ones(90,70); A[3,4]=1e400; A[5,6]=NAN; A[7,8]=-1e400; A[9,1]=1e400; A[9,2]=-1e400;
B=ones(70,110); B[4,5]=0; C=A.B;
[C[3,1], C[3,5], C[5,1], C[7,1], C[9,1], C[2,2]]
Z=A+0i; P=Z.B; P[3,1], P[3,5], P[5,1], P[7,1], P[2,2]
Z=ones(90,70)+0i; Z[2,3]=1e400*1i; P=Z.B; P[2,1], P[1,1]
B=ones(70,110)+0i; B[4,5]=1e400; P=ones(90,70).B; P[1,5], P[1,4]
