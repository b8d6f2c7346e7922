// Complex powers of small and huge bases: 0 only for a zero base, 1 only
// for a zero exponent (mpmath's values in comments).
(1e-13+1e-13i)^0.5       // 3.4743442276011563e-7 + 1.4391204994250743e-7i
(-1e-13+0i)^(1/3)        // 2.320794416806391e-5 + 4.0197338438308506e-5i
(0+1e-12i)^(1+1i)        // 1.2469642156548312e-13 - 1.6632714965553749e-13i
(1e-13+0i)^2             // 1e-26
(1e300+0i)^(1e-13)       // 1.0000000000690776
printf("%.17g", re((1e300+0i)^(1e-13))), printf("%.17g", re((1e-13+0i)^2))
(0+0i)^(0+0i), (0+0i)^(2+1i), (1e-300+0i)^(0+0i), (2+0i)^(1e-300+0i)
// integer exponents are exact where the parts are
(1+1i)^2, (1+2i)^3, (-1+0i)^2, (1+1i)^-2
// beyond the doubles
(1e200+0i)^2
(1e-200+0i)^2
