// Runs a program as the child of this small process and writes what it cost: CPU time
// (user and system), wall time and peak resident memory. A child counts in its peak the
// pages of the process it was forked from, up to its exec (Linux keeps the larger of the
// two), so a benchmark that forks the measured program itself measures its own size.
// whole_run REPORT_FILE STDOUT_FILE PROGRAM [ARGUMENT...]
// REPORT_FILE receives "cpu_ms wall_ms peak_kb exit_status".
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    timespec t0{}, t1{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    const pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0) {
        const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, 1) < 0)
            _exit(126);
        close(out);
        execv(argv[3], argv + 3);
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) != pid)
        return 1;
    clock_gettime(CLOCK_MONOTONIC, &t1);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    std::FILE *report = std::fopen(argv[1], "w");
    if (!report)
        return 1;
    std::fprintf(report, "%.3f %.3f %ld %d\n", ms(ru.ru_utime) + ms(ru.ru_stime),
                 double(t1.tv_sec - t0.tv_sec) * 1e3 + double(t1.tv_nsec - t0.tv_nsec) / 1e6, ru.ru_maxrss,
                 WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return std::fclose(report) == 0 ? 0 : 1;
}
