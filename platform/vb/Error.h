#pragma once
// Run-time errors of the language run time: a number and a description, thrown
// as an exception. A routine "with an error handler" catches vb::Error; one
// without lets it pass to its caller.
#include <QString>
#include <exception>
#include <functional>
#include <new>
#include <string>

namespace vb {

class Error : public std::exception {
public:
    Error(int number, QString description);
    // The standard description of a run-time error number (6 "溢出", 13 ...).
    explicit Error(int number);

    int number() const noexcept { return number_; }
    const QString &description() const noexcept { return description_; }
    const char *what() const noexcept override { return utf8_.c_str(); }

    static QString standardDescription(int number);

private:
    int number_;
    QString description_;
    std::string utf8_;
};

// Well-known run-time error numbers.
namespace err {
constexpr int InvalidCall = 5;         // invalid procedure call or argument
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int SubscriptOutOfRange = 9;
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int BadFileNameOrNumber = 52;
constexpr int FileNotFound = 53;
constexpr int DeviceIO = 57;
constexpr int FileAlreadyExists = 58;
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int InvalidUseOfNull = 94;
constexpr int ObjectRequired = 424;
constexpr int ObjectVariableNotSet = 91;
constexpr int KeyAlreadyExists = 457;
constexpr int NoSuchMember = 438;
}  // namespace err

// Runs body so that whatever fails reaches the caller as a run-time error,
// for a handler that catches vb::Error only: a failed allocation becomes
// "out of memory", any other exception an invalid call with its text.
template <class F>
auto asRunTimeError(F &&body) -> decltype(body())
{
    try {
        return body();
    } catch (const Error &) {
        throw;
    } catch (const std::bad_alloc &) {
        throw Error(err::OutOfMemory);
    } catch (const std::exception &e) {
        throw Error(err::InvalidCall, QString::fromUtf8(e.what()));
    } catch (...) {
        throw Error(err::InvalidCall);
    }
}

// Runs one step "with errors ignored": a vb::Error (or any std::exception) is
// swallowed. Returns true when the step finished without an error.
bool step(const std::function<void()> &fn);

// The last error swallowed by step() on this thread (number 0 when none), as
// Err.Number / Err.Description read after an ignored step.
const Error &lastError();
void clearLastError();

}  // namespace vb
