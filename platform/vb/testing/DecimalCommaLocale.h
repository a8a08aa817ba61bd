#pragma once
// Runs part of a test under a decimal-comma locale (German: "1,5", grouping
// "."), as the programs run for a user whose desktop uses one: QApplication
// applies the user's locale to the C library, so every printf-family and
// strtod-family call follows it, and Qt's default locale follows it too.
//
// The locale is compiled once per test program with localedef into a
// temporary folder (LOCPATH), so no test depends on the locales a machine
// happens to have generated. The C library's locale, LOCPATH and Qt's default
// locale come back when the object goes.
//
//   vbtest::DecimalCommaLocale german;
//   ASSERT_TRUE(german.active()) << german.failure();
//
// A locale that cannot be built or switched to is a failure with its reason,
// never a silent skip.
#include <QByteArray>
#include <QLocale>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace vbtest {

class DecimalCommaLocale {
public:
    static constexpr const char *kName = "de_DE.UTF-8";

    DecimalCommaLocale()
    {
        const Compiled &c = compiled();
        if (!c.failure.empty()) {
            failure_ = c.failure;
            return;
        }
        const char *locpath = std::getenv("LOCPATH");
        if (locpath) previousLocpath_ = locpath;
        previousC_ = std::setlocale(LC_ALL, nullptr);
        previousQt_ = QLocale();
        ::setenv("LOCPATH", c.dir->path().toLocal8Bit().constData(), 1);
        if (!std::setlocale(LC_ALL, kName)) {
            failure_ = std::string("setlocale(LC_ALL, \"") + kName + "\") failed with LOCPATH=" +
                       c.dir->path().toStdString();
            restore();
            return;
        }
        switched_ = true;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Proof that the C library now writes a decimal comma.
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        if (std::string(buf) != "1,5") {
            failure_ = std::string("the locale is active but printf wrote \"") + buf + "\" for 1.5";
            restore();
        }
    }

    ~DecimalCommaLocale() { restore(); }

    DecimalCommaLocale(const DecimalCommaLocale &) = delete;
    DecimalCommaLocale &operator=(const DecimalCommaLocale &) = delete;

    bool active() const { return switched_ && failure_.empty(); }
    const std::string &failure() const { return failure_; }

private:
    struct Compiled {
        std::optional<QTemporaryDir> dir;
        std::string failure;
    };

    static const Compiled &compiled()
    {
        static const Compiled c = [] {
            Compiled r;
            r.dir.emplace();
            if (!r.dir->isValid()) {
                r.failure = "no temporary folder for the compiled locale";
                return r;
            }
            QProcess localedef;
            localedef.setProcessChannelMode(QProcess::MergedChannels);
            localedef.start(QStringLiteral("localedef"),
                            {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                             r.dir->filePath(QString::fromLatin1(kName))});
            if (!localedef.waitForStarted()) {
                r.failure = "localedef could not be started (package libc-bin): " + localedef.errorString().toStdString();
                return r;
            }
            localedef.waitForFinished(-1);
            const QByteArray output = localedef.readAll();
            if (localedef.exitStatus() != QProcess::NormalExit || localedef.exitCode() != 0)
                r.failure = "localedef -i de_DE -f UTF-8 failed (the locale sources come from the package locales), exit " +
                            std::to_string(localedef.exitCode()) + ": " + output.toStdString();
            return r;
        }();
        return c;
    }

    // LOCPATH first, so the previous locale is found where it was found before.
    void restore()
    {
        if (previousC_.empty()) return;
        if (previousLocpath_) ::setenv("LOCPATH", previousLocpath_->c_str(), 1);
        else ::unsetenv("LOCPATH");
        if (switched_) {
            std::setlocale(LC_ALL, previousC_.c_str());
            QLocale::setDefault(previousQt_);
            switched_ = false;
        }
        previousC_.clear();
    }

    std::string failure_;
    std::string previousC_;
    std::optional<std::string> previousLocpath_;
    QLocale previousQt_;
    bool switched_ = false;
};

}  // namespace vbtest
