// Declared arguments of the builtins: resolving and checking by signature.
#include "interpreter/arguments.h"

#include <algorithm>

#include "base/file_names.h"
#include "interpreter/arithmetic.h"
#include "interpreter/output.h"
#include "interpreter/values.h"

namespace kalix {

// Walks the records from `first` by each record's size, counting one per record, until the pointer
// is null or reaches newram, the stack top.
int countArguments(header* first) {
    int n = 0;
    for (char* p = reinterpret_cast<char*>(first); p && p < newram; p += recordAt(p)->size) n++;
    return n;
}

namespace {

// Counts the leading required rules. It stops at the first optional rule, at a rule with no kinds
// (the end of the list), or at maxDeclaredArguments; {required, required, optional} gives 2.
int requiredCount(const Signature& s) {
    int n = 0;
    while (n < maxDeclaredArguments && s.rules[n].kinds &&
           s.rules[n].presence == Presence::required)
        n++;
    return n;
}

// Counts the rules up to the first one with no kinds.
int declaredCount(const Signature& s) {
    int n = 0;
    while (n < maxDeclaredArguments && s.rules[n].kinds) n++;
    return n;
}

// anySize (-1) accepts every size.
bool sizeFits(int size, int wanted) { return wanted == anySize || size == wanted; }

}  // namespace

// Records are all taken before any is resolved: a resolution may push
// above the last one, where counting would go on.
Arguments::Arguments(header* first, const Signature& signature) : signature_(signature) {
    // With an error already pending, nothing is counted and accepted_ stays false.
    if (errorCode) return;
    count_ = countArguments(first);
    if (count_ < requiredCount(signature)) {
        refuse();
        return;
    }
    // With 5 given and 3 declared, only the first 3 are resolved and checked, while count_ stays
    // 5.
    const int n = std::min(count_, declaredCount(signature));
    // Promotion runs before the records are collected, because it may move the records above
    // `first`.
    if (signature.sameFamily && n > 1) {
        promoteConsecutive(first, n);
        if (errorCode) return;
    }
    header* records[maxDeclaredArguments];
    header* record = first;
    for (int k = 0; k < n; k++, record = nextValue(record)) records[k] = record;
    const bool checkAtOnce = signature.order == CheckOrder::asResolved;
    for (int k = 0; k < n; k++) {
        values_[k] = resolveValue(records[k]);
        // With asResolved, the first argument that does not fit ends the loop, so the later ones
        // are never resolved.
        if (errorCode || (checkAtOnce && !check(k))) return;
    }
    if (!checkAtOnce)
        for (int k = 0; k < n; k++)
            if (!check(k)) return;
    accepted_ = true;
}

// An optional `none` is taken as not given.
bool Arguments::fits(int k) {
    const ArgumentRule& rule = signature_.rules[k];
    header* value = values_[k];
    // Clearing the value makes given(k) false and real(k) return the rule's fallback.
    if (rule.presence == Presence::optionalOrNone && isNoneMarker(value)) {
        values_[k] = nullptr;
        return true;
    }
    // A kind outside the range is refused before kindBit shifts by it.
    if (value->kind < 0 || value->kind >= kindCount || !(rule.kinds & kindBit(value->kind)))
        return false;
    if (!(rule.kinds & takesNoneMarker) && isNoneMarker(value)) return false;
    if (rule.rows == anySize && rule.columns == anySize) return true;
    MatrixValue m;
    // A value that readMatrixValue does not read passes the size rule. With rows 1 and columns
    // anySize, a 1 x 3 value fits and a 2 x 3 value does not.
    return !readMatrixValue(value, &m) ||
           (sizeFits(m.rows, rule.rows) && sizeFits(m.columns, rule.columns));
}

bool Arguments::check(int k) {
    if (fits(k)) return true;
    refuse();
    return false;
}

MatrixValue Arguments::matrix(int k) const {
    MatrixValue m{};
    readMatrixValue(values_[k], &m);
    return m;
}

std::string Arguments::fileName(int k) const { return fileSystemName(text(k)); }

void Arguments::refuse() const {
    // Without a message of its own, the refusal is the Need message built from the signature's
    // need and builtin.
    if (signature_.refusal.message)
        fail(signature_.refusal.code, "%s", signature_.refusal.message);
    else
        reportNeed(signature_.need, signature_.builtin);
}

// Same message as the default refusal, but with the caller's text in place of the signature's
// need.
void Arguments::need(const char* what) const { reportNeed(what, signature_.builtin); }

}  // namespace kalix
