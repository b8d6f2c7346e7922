// The declared argument reader: kinds, sizes, presence and defaults, the
// order of its refusal against an argument that cannot be resolved, its
// own refusals, and the common number family.
#include <functional>

#include "arithmetic_fixture.h"
#include "interpreter/arguments.h"

namespace kalix {

// Test fixture over OperatorTest that pushes argument values, builds an Arguments reader over them
// from a Signature, and checks what the reader accepts and what refusal it writes.
class ArgumentsTest : public OperatorTest {
  public:
    // Pushes the arguments and reads them by the signature; `inspect` sees
    // the reader. Returns whether the arguments were accepted.
    bool read(const Signature& signature, const std::function<void()>& push,
              const std::function<void(const Arguments&)>& inspect = nullptr) {
        // Stays false unless the callback runs and the reader converts to true.
        bool accepted = false;
        apply(push, [&](header* first) {
            // The reader is built from the first pushed header and the signature, and its bool
            // conversion is the verdict.
            const Arguments a(first, signature);
            accepted = bool(a);
            // inspect runs for refused readers too, so it must not assume the values were
            // accepted.
            if (inspect) inspect(a);
        });
        return accepted;
    }

    // An argument that cannot be resolved: an empty argument, as "f(1,,2)"
    // passes it.
    void unresolvable() { pushReference(nullptr, ""); }
    // Pushes the none marker, which only rules taking markers, anything or optionalOrNone accept.
    void none() { pushMarker(markerNone); }
    void stringVector() {
        // The 8-byte data area receives five bytes: the strings "a" and "b" with their terminators
        // and one more byte.
        char* data = pushHeader(kindStringMatrix, headerSize + 8, "");
        std::memcpy(data, "a\0b\0\1", 5);
    }

    // The refusal text is built from the signature's need text, e.g. expectNeed("x, y") expects
    // "Need x, y for f\n" with code 26.
    void expectNeed(const char* what) {
        expectRefused(std::string("Need ") + what + " for f\n", 26);
    }
};

// Each case builds a one-rule signature whose need text is "what", so a refusal is expected to
// read "Need what for f". The cases separate takesRealMatrix from the bare
// kindBit(kindRealMatrix): the first also takes a real, while the bare bit refuses a real and a
// 1x1 matrix and takes a 1x2.
TEST_F(ArgumentsTest, KindsOfResolvedValues) {
    struct Case {
        const char* what;
        KindSet kinds;
        std::function<void(ArgumentsTest*)> push;
        bool accepted;
    } cases[] = {
        {"real", takesReal, [](auto) { pushReal(1); }, true},
        {"1x1 matrix as a real", takesReal, [](auto t) { t->row({5}); }, true},
        {"1x2 matrix as a real", takesReal,
         [](auto t) {
             t->row({1, 2});
         },
         false},
        {"complex as a real", takesReal, [](auto) { pushComplex(1, 2); }, false},
        {"string as a real", takesReal, [](auto) { pushCString("1"); }, false},
        {"real as a real matrix", takesRealMatrix, [](auto) { pushReal(1); }, true},
        {"2x2 as a real matrix", takesRealMatrix,
         [](auto t) {
             t->matrix(2, 2, {1, 2, 3, 4});
         },
         true},
        {"complex matrix as a real matrix", takesRealMatrix,
         [](auto t) {
             t->pairs(kindComplexMatrix, 1, 2, {1, 0, 2, 0});
         },
         false},
        {"real as a matrix kind", kindBit(kindRealMatrix), [](auto) { pushReal(1); }, false},
        {"1x1 as a matrix kind", kindBit(kindRealMatrix), [](auto t) { t->row({1}); }, false},
        {"1x2 as a matrix kind", kindBit(kindRealMatrix),
         [](auto t) {
             t->row({1, 2});
         },
         true},
        {"interval matrix as numeric", takesNumeric,
         [](auto t) {
             t->pairs(kindIntervalMatrix, 1, 2, {1, 2, 3, 4});
         },
         true},
        {"interval as numeric", takesNumeric, [](auto) { pushInterval(1, 2); }, true},
        {"string as numeric", takesNumeric, [](auto) { pushCString("a"); }, false},
        {"string vector as numeric", takesNumeric, [](auto t) { t->stringVector(); }, false},
        {"string", takesString, [](auto) { pushCString("a"); }, true},
        {"none as a string", takesString, [](auto t) { t->none(); }, false},
        {"none where markers are taken", takesString | takesNoneMarker, [](auto t) { t->none(); },
         true},
        {"none as anything", takesAnything, [](auto t) { t->none(); }, true},
        {"string vector as a string", takesString, [](auto t) { t->stringVector(); }, false},
        {"string vector", takesStringVector, [](auto t) { t->stringVector(); }, true},
        {"string as a string vector", takesStringVector, [](auto) { pushCString("a"); }, false},
        {"real or string", takesReal | takesString, [](auto) { pushCString("a"); }, true},
        {"collection as anything", takesAnything, [](auto) { pushCollection(); }, true},
    };
    for (const Case& c : cases) {
        const Signature s = {"f", "what", {{c.kinds}}};
        // The case's description is streamed into both expectations so a failing row names itself.
        EXPECT_EQ(read(s, [&] { c.push(this); }), c.accepted) << c.what;
        // An accepted argument must leave no output, so no refusal text may have been written.
        if (c.accepted)
            EXPECT_EQ(output(), "") << c.what;
        else
            expectNeed("what");
    }
}

// anySize leaves a dimension unchecked. A complex scalar counts as a 1x1 row, a 1x0 row passes,
// and a string is never size-checked even against 1x2.
TEST_F(ArgumentsTest, SizesOfNumericValues) {
    struct Case {
        const char* what;
        int rows, columns;
        std::function<void(ArgumentsTest*)> push;
        bool accepted;
    } cases[] = {
        {"row", 1, anySize,
         [](auto t) {
             t->row({1, 2, 3});
         },
         true},
        {"scalar as a row", 1, anySize, [](auto) { pushComplex(1, 1); }, true},
        {"column as a row", 1, anySize,
         [](auto t) {
             t->column({1, 2});
         },
         false},
        {"empty row", 1, anySize, [](auto t) { t->matrix(1, 0, {}); }, true},
        {"1x2", 1, 2,
         [](auto t) {
             t->row({1, 2});
         },
         true},
        {"1x3 as 1x2", 1, 2,
         [](auto t) {
             t->row({1, 2, 3});
         },
         false},
        {"nx3", anySize, 3,
         [](auto t) {
             t->matrix(2, 3, {1, 2, 3, 4, 5, 6});
         },
         true},
        {"nx2 as nx3", anySize, 3,
         [](auto t) {
             t->matrix(3, 2, {1, 2, 3, 4, 5, 6});
         },
         false},
        {"string has no size", 1, 2, [](auto) { pushCString("abc"); }, true},
    };
    for (const Case& c : cases) {
        const Signature s = {
            "f", "row", {{.kinds = takesAnything, .rows = c.rows, .columns = c.columns}}};
        EXPECT_EQ(read(s, [&] { c.push(this); }), c.accepted) << c.what;
        if (!c.accepted) expectNeed("row");
    }
    // A long row is read in place, not copied.
    for (int n : {1, 1000, 100000}) {
        // The pushed rows have 2, 1001 and 100001 elements; matrix(0).data equalling the pushed
        // data pointer shows the reader points into the pushed value.
        double* data = nullptr;
        const Signature s = {"f", "row", {{.kinds = takesRealMatrix, .rows = 1}}};
        EXPECT_TRUE(read(
            s,
            [&] {
                header* r = pushRealMatrix(1, n + 1);
                data = matrixData(r);
            },
            [&](const Arguments& a) {
                EXPECT_EQ(a.matrix(0).data, data);
                EXPECT_EQ(a.matrix(0).count(), n + 1);
            }))
            << n;
    }
}

TEST_F(ArgumentsTest, OptionalArgumentsAndDefaults) {
    // x is required. n may be left out and then reads as 7. s may be left out or passed as none.
    const Signature s = {"f",
                         "x, [n], [s]",
                         {{takesReal},
                          {.kinds = takesReal, .presence = Presence::optional, .fallback = 7},
                          {.kinds = takesString, .presence = Presence::optionalOrNone}}};
    EXPECT_TRUE(read(
        s, [] { pushReal(1); },
        [](const Arguments& a) {
            // Only x was pushed, yet real(1) still yields the fallback 7 while given(1) reports it
            // absent.
            EXPECT_EQ(a.count(), 1);
            EXPECT_EQ(a.real(0), 1);
            EXPECT_FALSE(a.given(1));
            EXPECT_EQ(a.real(1), 7);
            EXPECT_FALSE(a.given(2));
        }));
    EXPECT_TRUE(read(
        s,
        [this] {
            pushReal(1);
            pushReal(2);
            // none in the optionalOrNone slot counts as not given rather than as a wrong kind.
            none();
        },
        [](const Arguments& a) {
            EXPECT_EQ(a.real(1), 2);
            EXPECT_FALSE(a.given(2));
        }));
    EXPECT_TRUE(read(
        s,
        [] {
            pushReal(1);
            pushReal(2);
            pushCString("s");
        },
        [](const Arguments& a) { EXPECT_STREQ(a.text(2), "s"); }));
    // none is a value of its own where only leaving out is allowed.
    EXPECT_FALSE(read(s, [this] {
        pushReal(1);
        none();
    }));
    expectNeed("x, [n], [s]");
    // Too few: refused before anything is resolved.
    EXPECT_FALSE(read(s, [] {}));
    expectNeed("x, [n], [s]");
    // A single unresolvable argument against two rules is refused as too few, with the need
    // message and not a resolving error.
    const Signature two = {"f", "x, y", {{takesReal}, {takesReal}}};
    EXPECT_FALSE(read(two, [this] { unresolvable(); }));
    expectNeed("x, y");
    // More than declared: counted, neither resolved nor checked.
    EXPECT_TRUE(read(
        two,
        [this] {
            // The third argument is surplus; it is counted but its unresolvable state causes no
            // error and no output.
            pushReal(1);
            pushReal(2);
            unresolvable();
        },
        [](const Arguments& a) { EXPECT_EQ(a.count(), 3); }));
    EXPECT_EQ(output(), "");
}

TEST_F(ArgumentsTest, OrderOfRefusalAndResolvingErrors) {
    auto wrongThenUnresolvable = [this] {
        pushCString("a");
        unresolvable();
    };
    // With the default order every argument is resolved before kinds are checked. The unresolvable
    // second argument therefore fails first, leaving a nonzero error code other than 26 and no
    // "Need" text, although the first argument is already of the wrong kind.
    const Signature allFirst = {"f", "x, y", {{takesReal}, {takesReal}}};
    EXPECT_FALSE(read(allFirst, wrongThenUnresolvable));
    const std::string message = output();
    EXPECT_EQ(message.find("Need"), std::string::npos) << message;
    EXPECT_NE(errorCode, 0);
    EXPECT_NE(errorCode, 26);

    // asResolved checks each argument as soon as it is resolved, so the string in first place is
    // refused with the need message before the second is touched.
    const Signature atOnce = {.builtin = "f",
                              .need = "x, y",
                              .rules = {{takesReal}, {takesReal}},
                              .order = CheckOrder::asResolved};
    EXPECT_FALSE(read(atOnce, wrongThenUnresolvable));
    expectNeed("x, y");

    // A wrong second argument after a right first: the same in both orders.
    for (const Signature* s : {&allFirst, &atOnce}) {
        // Both arguments resolve here, so only the kind check of the second can refuse, whichever
        // order is set.
        EXPECT_FALSE(read(*s, [] {
            pushReal(1);
            pushCString("b");
        }));
        expectNeed("x, y");
    }
}

TEST_F(ArgumentsTest, OwnRefusals) {
    // A refusal in the signature replaces the "Need ... for f" text and code 26 with its own
    // message and error code.
    const Signature s = {.builtin = "f",
                         .rules = {{takesString}},
                         .refusal = {errorGraphicsArgument, "Argument must be a string!\n"}};
    EXPECT_FALSE(read(s, [] { pushReal(1); }));
    expectRefused("Argument must be a string!\n", errorGraphicsArgument);
    EXPECT_TRUE(read(
        s, [] { pushCString("a"); },
        [this](const Arguments& a) {
            // refuse() can be called on an accepted reader and issues the signature's own refusal.
            a.refuse();
            expectRefused("Argument must be a string!\n", errorGraphicsArgument);
            errorCode = 0;
            // need() ignores the own refusal and builds the standard text from the builtin name,
            // here "Need more for f\n" with code 26.
            a.need("more");
            expectRefused("Need more for f\n", 26);
        }));
}

TEST_F(ArgumentsTest, CommonNumberFamily) {
    // Collects the kinds of the first two arguments after reading, to see whether sameFamily
    // promoted them.
    auto kinds = [](const Arguments& a) { return std::vector<int>{a[0]->kind, a[1]->kind}; };
    // With sameFamily both numeric arguments are raised to a common family: real with complex
    // gives two complexes, and a real row with an interval gives an interval matrix and an
    // interval. Two reals stay real.
    const Signature same = {.builtin = "f",
                            .need = "two numbers",
                            .rules = {{takesNumeric}, {takesNumeric}},
                            .sameFamily = true};
    // Without sameFamily the kinds stay as pushed.
    const Signature apart = {"f", "two numbers", {{takesNumeric}, {takesNumeric}}};
    struct Case {
        const Signature* signature;
        std::function<void(ArgumentsTest*)> push;
        std::vector<int> kinds;
    } cases[] = {
        {&same, [](auto) { pushReal(2), pushComplex(0, 1); }, {kindComplex, kindComplex}},
        {&same,
         [](auto t) {
             t->row({1, 2}), pushInterval(0, 1);
         },
         {kindIntervalMatrix, kindInterval}},
        {&same, [](auto) { pushReal(2), pushReal(3); }, {kindReal, kindReal}},
        {&apart, [](auto) { pushReal(2), pushComplex(0, 1); }, {kindReal, kindComplex}},
    };
    for (const Case& c : cases) {
        std::vector<int> got;
        EXPECT_TRUE(read(
            *c.signature, [&] { c.push(this); }, [&](const Arguments& a) { got = kinds(a); }));
        EXPECT_EQ(got, c.kinds);
    }
    // The starting values are the opposite of the expected 2 and 0, so the checks fail if the
    // inspector never ran.
    double re = 0, im = 1;
    EXPECT_TRUE(read(
        same, [] { pushReal(2), pushComplex(0, 1); },
        [&](const Arguments& a) {
            // The promoted real 2 reads as the complex value 2 + 0i.
            re = complexOf(a[0])[0];
            im = complexOf(a[0])[1];
        }));
    EXPECT_EQ(re, 2);
    EXPECT_EQ(im, 0);
}

}  // namespace kalix
