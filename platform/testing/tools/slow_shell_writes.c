/* A preload library that makes shells slow writers, to try tests that read a
 * file a stand-in script writes: in a shell process (dash, bash, sh, busybox)
 * every open of a regular file for writing returns only after a pause, with
 * the file already there (created or truncated) and still without the new
 * bytes, and every write to a regular file waits as long before it writes. A
 * test that reads such a file as soon as it exists reads it empty or short;
 * one that waits until the writer ended or renamed the file into place does
 * not notice. Other programs, the test itself included, run as usual.
 *
 * Not part of the build or of any test run: build it by hand and preload it
 * into the test program (its children inherit it),
 *
 *   mkdir -p build/tools
 *   cc -shared -fPIC -O2 -Wall -Wextra -o build/tools/slow_shell_writes.so \
 *       platform/testing/tools/slow_shell_writes.c -ldl
 *   QEB_SLOW_WRITE_MS=300 LD_PRELOAD=$PWD/build/tools/slow_shell_writes.so \
 *       build/tests/bill_exchange_tests
 *
 * QEB_SLOW_WRITE_MS is the pause (300 ms when unset); with QEB_SLOW_WRITE_LOG
 * set, each pause is told on standard error.
 */
#define _GNU_SOURCE
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

typedef int (*OpenFn)(const char *, int, ...);
typedef int (*OpenAtFn)(int, const char *, int, ...);
typedef ssize_t (*WriteFn)(int, const void *, size_t);

static int shell = -1; /* unknown until the first call */
static long pauseMs = 300;
static int logPauses = 0;

static void *next(const char *name)
{
    return dlsym(RTLD_NEXT, name);
}

static int isShell(void)
{
    if (shell < 0) {
        char exe[4096];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        shell = 0;
        if (n > 0) {
            exe[n] = '\0';
            const char *name = strrchr(exe, '/');
            name = name ? name + 1 : exe;
            shell = strcmp(name, "dash") == 0 || strcmp(name, "bash") == 0 || strcmp(name, "sh") == 0 ||
                    strcmp(name, "busybox") == 0;
        }
        const char *ms = getenv("QEB_SLOW_WRITE_MS");
        if (ms && *ms)
            pauseMs = strtol(ms, NULL, 10);
        logPauses = getenv("QEB_SLOW_WRITE_LOG") != NULL;
    }
    return shell;
}

static int isRegularFile(int fd)
{
    struct stat st;
    return fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

static void holdBack(const char *what, int fd)
{
    const int saved = errno;
    if (logPauses) {
        /* Straight to the next write: this library's own would pause again
         * when standard error is a file. */
        char line[128];
        const int n = snprintf(line, sizeof line, "slow shell writes: %d %s fd %d, %ld ms\n", (int)getpid(), what, fd,
                               pauseMs);
        if (n > 0)
            (void)((WriteFn)next("write"))(2, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
    }
    struct timespec t = {pauseMs / 1000, (pauseMs % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
    errno = saved;
}

/* After an open for writing: the file is there, its new bytes are not. */
static int opened(int fd, int flags)
{
    if ((flags & (O_WRONLY | O_RDWR)) && isShell() && isRegularFile(fd))
        holdBack("opened", fd);
    return fd;
}

static mode_t modeOf(int flags, va_list ap)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(ap, int) : 0;
}

/* The large-file names are symbols of their own that programs call. */
#define OPEN(name)                                                                                                     \
    int name(const char *path, int flags, ...)                                                                         \
    {                                                                                                                  \
        va_list ap;                                                                                                    \
        va_start(ap, flags);                                                                                           \
        const mode_t mode = modeOf(flags, ap);                                                                         \
        va_end(ap);                                                                                                    \
        return opened(((OpenFn)next(#name))(path, flags, mode), flags);                                                \
    }
#define OPENAT(name)                                                                                                   \
    int name(int dir, const char *path, int flags, ...)                                                                \
    {                                                                                                                  \
        va_list ap;                                                                                                    \
        va_start(ap, flags);                                                                                           \
        const mode_t mode = modeOf(flags, ap);                                                                         \
        va_end(ap);                                                                                                    \
        return opened(((OpenAtFn)next(#name))(dir, path, flags, mode), flags);                                         \
    }
OPEN(open)
OPEN(open64)
OPENAT(openat)
OPENAT(openat64)

ssize_t write(int fd, const void *bytes, size_t size)
{
    if (isShell() && isRegularFile(fd))
        holdBack("writes", fd);
    return ((WriteFn)next("write"))(fd, bytes, size);
}
