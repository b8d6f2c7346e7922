// High degrees: random coefficients in [0, 1] (a root of size up to a
// few units, whose power leaves the doubles), real and complex; every
// root found is a root of the whole polynomial within rounding of its
// terms' size, measured at 1/r for the reversed polynomial outside the
// unit circle.
function backward(p, r)
  s = r;
  outside = nonzeros(abs(r) > 1);
  if cols(outside) > 0 then s[outside] = 1 / r[outside]; endif;
  e = abs(polyval(p, s)) / polyval(abs(p), abs(s));
  q = p[cols(p):-1:1];
  if cols(outside) > 0 then e[outside] = abs(polyval(q, s[outside])) / polyval(abs(q), abs(s[outside])); endif;
  return max(e)
endfunction
seed(1); p=random(1,1000); r=polysolve(p);
size(r), backward(p, r) < 1e-13
seed(2); p=random(1,3000); r=polysolve(p);
size(r), backward(p, r) < 1e-13
seed(3); p=random(1,300)+1i*random(1,300); r=polysolve(p);
size(r), backward(p, r) < 1e-13
// x^1000 - 1: the roots of unity
p=zeros(1,1001); p[1]=-1; p[1001]=1; r=polysolve(p);
max(abs(r^1000-1)) < 1e-12, max(abs(abs(r)-1)) < 1e-15
