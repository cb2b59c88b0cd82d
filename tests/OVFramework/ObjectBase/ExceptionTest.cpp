/*
 * Checks the text and the C++ type of raised errors: result codes printed in hexadecimal, the
 * joined error line, and the standard exception class behind each kind. RaiseAndCatch raises one
 * kind, catches it as std::exception and probes what it caught, so that one table can compare text
 * and handlers together. The later tests go through ThrowIfFailed and RaiseBadAllocation or build
 * Exception objects directly. Texts are compared whole, so a changed separator, field order or
 * kind name breaks them.
 */
#include "OVFramework/ObjectBase/Exception.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

TEST(ResultToString, PrintsTheCodeInUpperCaseHexadecimal) {
    // Digits are not padded: 0x00ABCDEF loses its two leading zeros and prints as ABCDEF. Codes
    // with the top bit set print as eight digits without a sign.
    const std::pair<OVRESULT, const char*> cases[] = {
        {E_INVALIDARG, "OVRESULT = 80070057"},
        {E_FAIL, "OVRESULT = 80004005"},
        {1, "OVRESULT = 1"},
        {0, "OVRESULT = 0"},
        {static_cast<OVRESULT>(0x8000A020u), "OVRESULT = 8000A020"},
        {0x00ABCDEF, "OVRESULT = ABCDEF"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(ResultToString(code), text);
}

TEST(ErrorText, JoinsKindMessagesMethodSourceAndLine) {
    // With an empty message list the method follows the kind directly, with no empty field or
    // doubled separator between them.
    EXPECT_EQ(FormatErrorText(ErrorKind::Runtime, {},
                              {"OV::StringT<wchar_t,char>::Lock", "utilities\\Storage/StringT", 751}),
              "Runtime Error : OV::StringT<wchar_t,char>::Lock : utilities\\Storage/StringT : Line 751");
    EXPECT_EQ(FormatErrorText(ErrorKind::Runtime, {"Null Pointer", "LMainControl couldn't find buttonExit"},
                              {"OV::LMainControl::Initialize", "UI\\MainControl", 58}),
              "Runtime Error : Null Pointer : LMainControl couldn't find buttonExit : "
              "OV::LMainControl::Initialize : "
              "UI\\MainControl : Line 58");
}

// Raises each kind and records which handlers would catch it.
struct Caught {
    std::string text;
    bool logic = false, runtime = false, outOfRange = false, failedResult = false, base = false;
};

Caught RaiseAndCatch(ErrorKind kind) {
    // If Raise returned without throwing, the text would stay empty and the flags false, so the
    // caller's comparison would fail.
    Caught caught;
    try {
        Raise(kind, {"message"}, {"Method", "source", 1});
    } catch (const std::exception& e) {
        caught.text = e.what();
        // The casts go to pointers, so a type that does not match gives null here instead of
        // throwing std::bad_cast.
        caught.logic = dynamic_cast<const std::logic_error*>(&e) != nullptr;
        caught.runtime = dynamic_cast<const std::runtime_error*>(&e) != nullptr;
        caught.outOfRange = dynamic_cast<const std::out_of_range*>(&e) != nullptr;
        caught.failedResult = dynamic_cast<const FailedResultException*>(&e) != nullptr;
        const auto* base = dynamic_cast<const ExceptionBase*>(&e);
        // The null check must come first, as What() is called through the pointer. The flag also
        // requires both accessors to give the same text.
        caught.base = base && std::string(base->What()) == caught.text;
    }
    return caught;
}

TEST(Raise, EachKindHasItsExceptionTypeAndText) {
    struct Case {
        ErrorKind kind;
        const char* kindText;
        bool logic, runtime, outOfRange, failedResult;
    };
    // std::out_of_range derives from std::logic_error, so OutOfRange expects both flags, while
    // FailedResult expects neither the logic nor the runtime one.
    const Case cases[] = {
        {ErrorKind::Logic, "Logic Error", true, false, false, false},
        {ErrorKind::Runtime, "Runtime Error", false, true, false, false},
        {ErrorKind::OutOfRange, "Out of Range", true, false, true, false},
        {ErrorKind::Domain, "Domain Error", true, false, false, false},
        {ErrorKind::InvalidArgument, "Invalid Argument", true, false, false, false},
        {ErrorKind::FailedResult, "Failed Result", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kindText);
        const Caught caught = RaiseAndCatch(c.kind);
        EXPECT_EQ(caught.text, std::string(c.kindText) + " : message : Method : source : Line 1");
        EXPECT_EQ(caught.logic, c.logic);
        EXPECT_EQ(caught.runtime, c.runtime);
        EXPECT_EQ(caught.outOfRange, c.outOfRange);
        EXPECT_EQ(caught.failedResult, c.failedResult);
        EXPECT_TRUE(caught.base);
    }
}

TEST(Raise, FailedResultPassesHandlersOfRuntimeErrors) {
    std::string text;
    try {
        try {
            ThrowIfFailed(E_INVALIDARG, {"OV::Method", "folder\\Source", 12});
        } catch (const std::runtime_error&) {
            // FAIL() returns from the test, so the text below is compared only when the exception
            // has passed this handler and reached the outer one.
            FAIL() << "a failed result is not a runtime error";
        }
    } catch (const std::exception& e) {
        text = e.what();
    }
    EXPECT_EQ(text, "Failed Result : OVRESULT = 80070057 : OV::Method : folder\\Source : Line 12");
    // S_FALSE is 1, a success code: a check for "not zero" instead of "negative" would throw here.
    EXPECT_NO_THROW(ThrowIfFailed(S_FALSE, {"OV::Method", "folder\\Source", 12}));
}

TEST(Raise, BadAllocationHasItsOwnText) {
    try {
        RaiseBadAllocation();
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
        EXPECT_STREQ(dynamic_cast<const ExceptionBase&>(e).What(), "bad allocation");
        // Leaves before the final FAIL(), which is reached only when nothing was thrown.
        return;
    }
    FAIL();
}

TEST(Exception, CopiesKeepTheText) {
    const Exception<FailedResultException> original(std::string("Failed Result : x"));
    const Exception<FailedResultException> copy(original);
    EXPECT_STREQ(copy.What(), "Failed Result : x");
    const Exception<std::out_of_range> range("Out of Range : y");
    EXPECT_STREQ(range.What(), range.what());
}

} // namespace
} // namespace OV
