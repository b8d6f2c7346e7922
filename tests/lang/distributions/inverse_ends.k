// The inverse distributions at the inputs where the library missed, far in
// the tails (the values of the equations solved at 180 bits in comments),
// and at p = 0 and 1, which give the infinite or end values.
invtdis(1e-10,1e6)        // -6.361406848876743
invtdis(1e-300,1e4)       // -38.356384321004241
invtdis(1e-10,1e4)        // -6.3679413514828029
invtdis(1e-300,1)         // -3.1830988618379066e+299
invbetai(1e-300,1e4,2)    // 0.93264657480830386
invbetai(1e-20,1000,2)    // 0.95126906395568541
invpbindis(1,1000,1e-100) // 0.21009743694536517
invpbindis(10,20,1e-30)   // 0.99970252011251338
// the ends
invtdis([0,1],3)
invchicdis([0,1],3)
invfcdis(0,2,3), invfcdis(1,2,3)
invbetai([0,1],2,3)
invpbindis(3,10,[0,1])
// a tail where 1 - p would round a small p away, and the other side of
// the same equation
invpbindis(0,1e6,0.4)     // 9.1629031208015e-07
invbetai(0.9,0.001,1)     // 1.7478712517226986e-46
// Student's t where t^2 leaves the doubles
tdis(-3.1830988618379066e299,1)  // 1e-300
tdis(1e200,2)
// outside the domain the library's refusal stays
invtdis(0.5,0)
invtdis(1.5,3)
invpbindis(10,10,0.5)
