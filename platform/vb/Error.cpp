/*
 * Implements Error construction, the standard descriptions and the per-thread record of the last
 * error that step swallowed. Each Error keeps a UTF-8 copy of its description so that what()
 * returns a pointer that lives as long as the object. step stores the error it catches in a
 * thread-local Error, and lastError and clearLastError read and reset that same object.
 */
#include "platform/vb/Error.h"

namespace vb {

namespace {
// thread_local gives each thread its own record, so one thread's step cannot overwrite the error
// another thread is reading; number 0 means none.
thread_local Error t_last(0, QString());
}

// utf8_ is built from description_, which works only because description_ is declared before utf8_
// and is therefore initialized first.
Error::Error(int number, QString description)
    : number_(number), description_(std::move(description)), utf8_(description_.toStdString())
{
}

Error::Error(int number) : Error(number, standardDescription(number)) {}

QString Error::standardDescription(int number)
{
    switch (number) {
    // Number 0 has an empty description, matching the cleared state that clearLastError sets.
    case 0: return QString();
    case err::InvalidCall: return QStringLiteral("无效的过程调用或参数");
    case err::Overflow: return QStringLiteral("溢出");
    case err::OutOfMemory: return QStringLiteral("内存不足");
    case err::SubscriptOutOfRange: return QStringLiteral("下标越界");
    case err::DivisionByZero: return QStringLiteral("除数为零");
    case err::TypeMismatch: return QStringLiteral("类型不匹配");
    case err::BadFileNameOrNumber: return QStringLiteral("错误的文件名或号码");
    case err::FileNotFound: return QStringLiteral("文件未找到");
    case err::DeviceIO: return QStringLiteral("设备 I/O 错误");
    case err::DiskFull: return QStringLiteral("磁盘已满");
    case err::FileAlreadyExists: return QStringLiteral("文件已存在");
    case err::PermissionDenied: return QStringLiteral("没有权限");
    case err::PathFileAccess: return QStringLiteral("路径/文件访问错误");
    case err::PathNotFound: return QStringLiteral("路径未找到");
    case err::InvalidUseOfNull: return QStringLiteral("无效使用 Null");
    case err::ObjectVariableNotSet: return QStringLiteral("对象变量或 With 块变量未设置");
    case err::ObjectRequired: return QStringLiteral("要求对象");
    case err::NoSuchMember: return QStringLiteral("对象不支持该属性或方法");
    case err::KeyAlreadyExists: return QStringLiteral("此键已经与该集合的一个元素相关联");
    default: return QStringLiteral("应用程序定义的错误或对象定义的错误");
    }
}

bool step(const std::function<void()> &fn)
{
    try {
        fn();
        return true;
    } catch (const Error &e) {
        t_last = e;
    } catch (const std::exception &e) {
        // Exceptions that do not derive from std::exception are not caught and pass on to the
        // caller.
        t_last = Error(err::InvalidCall, QString::fromUtf8(e.what()));
    }
    return false;
}

const Error &lastError() { return t_last; }
void clearLastError() { t_last = Error(0, QString()); }

}  // namespace vb
