// Escape pressed while a solver that calls a user function runs: the
// solver stops with an error and the interpreter stays usable.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host.h"
#include "program_fixture.h"
#include "terminal/terminal_host.h"
#include "threaded_suite.h"

namespace kalix {

namespace {

class EscapeInSolvers : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        installInterruptHandler();
    }
    // The error of running the program; the code is cleared for the next.
    int runAndClear(const std::string& program) {
        const int code = run(program);
        errorCode = 0;
        return code;
    }
};

THREADED_SUITE(EscapeInSolvers);

TEST_F(EscapeInSolvers, EveryLoopStopsAndTheNextCallWorks) {
    ASSERT_EQ(run("function f(t, y) := -y\n"
                  "function osc(t, y) := [y[2], -y[1]]\n"
                  "function p(x) := (x - 1)^2\n"
                  "function q(v) := v.v'\n"),
              0)
        << output();
    struct Case {
        const char* call;
        const char* message;
    } cases[] = {
        {"lsoda(\"osc\", 0:1:1000, [1, 0], 1e-10, 0, 0)", "Error in lsoda"},
        {"runge1(\"f\", 0, 1, 100000, 1)", "Error in runge1"},
        {"runge2(\"f\", 0, 1000, 1, 1e-12, 0.1)", "Error in runge2"},
        {"brent(\"p\", 0, 0.1, 1e-10)", ""},
        {"nelder(\"q\", [1, 2], 1, 1e-10)", "failed in nelder."},
        {"simplex([1, 2; 3, 1], [4; 6], [1, 1], -1, 1, 1)", ""},
    };
    for (const Case& c : cases) {
        output();
        raise(SIGINT);
        EXPECT_NE(runAndClear(std::string("x = ") + c.call + ";\n"), 0) << c.call;
        EXPECT_NE(output().find(c.message), std::string::npos) << c.call;
        EXPECT_EQ(checkEscape(), 0) << c.call;  // the key was taken
        EXPECT_EQ(runAndClear(std::string("x = ") + c.call + ";\n"), 0) << c.call << output();
    }
}

// Escape stops the long kernels of the polynomial builtins (m n operations:
// minutes for a million coefficients each), filters, string builtins over
// long texts, and element-wise builtins over large matrices, whose
// elements may each take microseconds.
TEST_F(EscapeInSolvers, LongKernelsAndElementLoopsStop) {
    ASSERT_EQ(run("p = 1:100000; pp = p | p; x = random(1, 200000) * 100;\n"
                  "z = x[1:20000] + 0i; s = \"ab;\"; loop 1 to 20; s = s | s; end;\n"),
              0)
        << output();
    const char* calls[] = {
        "polymult(p, p)",
        "polydiv(pp, p)",
        "polycons(p)",
        "interp(p, p)",
        "polytrans(p, p)",
        "filter(1:100, [1], x, [0])",
        "filter([1], 1:100, x, zeros(1, 100))",
        "filter(1:100, [1], z, [0])",
        "strtokens(s, \";\")",
        "toupper(s)",
        "gammai(x, 50)",
        "gammaic(x, 3)",
        "chidis(x, 7)",
        "gamma(x + 1i)",
        "besselk(x, 0.5)",
        "exp(x)",
        "atan2(x, x + 1)",
    };
    for (const char* call : calls) {
        output();
        raise(SIGINT);
        EXPECT_NE(runAndClear(std::string("y = ") + call + ";\n"), 0) << call;
        EXPECT_NE(output().find("User interrupted!"), std::string::npos) << call << output();
        EXPECT_EQ(checkEscape(), 0) << call;  // the key was taken
    }
    EXPECT_EQ(runAndClear("y = polymult(1:100, 1:100);\n"), 0) << output();
}

// The linear-algebra kernels stop part way and drop their partial work;
// each call does some millions of operations, enough to be asked.
TEST_F(EscapeInSolvers, LinearAlgebraKernelsStop) {
    ASSERT_EQ(run("seed(5); A = random(200, 200); S = random(250, 250); R = random(100, 100);\n"
                  "I = random(128, 128) * ~-1, 1~; C = A + 1i * A; K = cpx(S); Z = S + 1i * S;\n"
                  "t = random(1, 1299); b = random(650, 1);\n"),
              0)
        << output();
    const char* calls[] = {
        "I.I",
        "lusolve(S, S)",
        "toeplitzsolve(t, b)",
        "givensqr(S, S)",
        "fold(S, S[1:30, 1:30])",
        "fold(Z, S[1:30, 1:30])",
        "fold(Z, Z[1:30, 1:30])",
        "cpxmult(K, S)",
        "cpxmult(K, K)",
        "residuum(R, R, R)",
        "residuum(R + 0i, R, R)",
        "orthogonal(A)",
        "orthogonal(C)",
        "svd(A)",
        "symmult(S, S')",
        "bandmult(S, S)",
        "bandmult(C, C)",
        "charpoly(A)",
        "charpoly(C)",
        "hb(A)",
        "lu(S)",
        "lu(C)",
    };
    for (const char* call : calls) {
        output();
        raise(SIGINT);
        EXPECT_NE(runAndClear(std::string("x = ") + call + ";\n"), 0) << call;
        EXPECT_NE(output().find("User interrupted!"), std::string::npos) << call << output();
        EXPECT_EQ(checkEscape(), 0) << call;  // the key was taken
        EXPECT_EQ(runAndClear(std::string("x = ") + call + ";\n"), 0) << call << output();
    }
}

// ALGLIB's eigensolver and dense solver, and LAPACK's factorization behind
// "\", run for minutes on large matrices and cannot be stopped inside: they
// run apart, and Escape gives the interpreter back at once (the run ends
// unseen); smaller solves still answer after an Escape that came before
// them.
TEST_F(EscapeInSolvers, LongLibrarySolvesGiveWayToEscape) {
    ASSERT_EQ(run("seed(7); A = random(700, 700); B = random(600, 600); b = random(600, 1);\n"), 0)
        << output();
    for (const char* call :
         {"{v, ok, V} = aleigen(A, 1)", "{x, info, r} = alsolve(B, b, 0)", "x = B\\b"}) {
        output();
        raise(SIGINT);
        EXPECT_NE(runAndClear(std::string(call) + ";\n"), 0) << call;
        EXPECT_NE(output().find("User interrupted!"), std::string::npos) << call << output();
        EXPECT_EQ(checkEscape(), 0) << call;  // the key was taken
    }
    EXPECT_EQ(runAndClear("{v, ok} = aleigen([2, 1; 1, 2], 0); v\n"), 0) << output();
    EXPECT_NE(output().find("3+0i"), std::string::npos);
    EXPECT_EQ(runAndClear("{v, ok} = aleigen(random(250, 250), 0); ok\n"), 0) << output();
    output();
    EXPECT_EQ(runAndClear("x = B\\b; totalmax(abs(B.x - b)) < 1e-9\n"), 0) << output();
    EXPECT_EQ(output(), "1\n");
}

}  // namespace

}  // namespace kalix
