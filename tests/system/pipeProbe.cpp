/* A child program for the process tests; what it does is chosen by its first argument:

     out TEXT        prints TEXT and a line feed on standard output
     mixed           prints "out1\n" on standard output, "err1\n" on standard error, "out2\n" on
                     standard output, each flushed at once
     filter          copies standard input to standard output in upper case until it ends
     exit N          ends with exit code N
     wait            sleeps a minute (for Terminate)
     sleep MS        sleeps MS milliseconds
     env NAME        prints the variable NAME (UTF-8) and a line feed
     mark FILE TEXT  writes TEXT into FILE
     (none)          writes the working directory into "probe-ran.txt" in the working directory
                     (ShellOpen starts it without arguments) */
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <windows.h>

int main(int argc, char ** argv) {
  if (argc < 2) {
    wchar_t folder[MAX_PATH];
    DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    char utf8[4 * MAX_PATH];
    int bytes = WideCharToMultiByte(CP_UTF8, 0, folder, (int)length, utf8, sizeof utf8, nullptr, nullptr);
    FILE * file = fopen("probe-ran.txt", "wb");
    if (!file) return 2;
    fwrite(utf8, 1, (size_t)bytes, file);
    fclose(file);
    return 0;
  }
  const char * what = argv[1];
  if (!strcmp(what, "out") && argc > 2) {
    printf("%s\n", argv[2]);
  } else if (!strcmp(what, "mixed")) {
    fputs("out1\n", stdout);
    fflush(stdout);
    fputs("err1\n", stderr);
    fflush(stderr);
    fputs("out2\n", stdout);
  } else if (!strcmp(what, "filter")) {
    int c;
    while ((c = getchar()) != EOF) putchar(toupper(c));
  } else if (!strcmp(what, "exit") && argc > 2) {
    return atoi(argv[2]);
  } else if (!strcmp(what, "wait")) {
    Sleep(60000);
  } else if (!strcmp(what, "sleep") && argc > 2) {
    Sleep((DWORD)atoi(argv[2]));
  } else if (!strcmp(what, "env") && argc > 2) {
    wchar_t name[256], value[4096];
    MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, name, 256);
    DWORD length = GetEnvironmentVariableW(name, value, 4096);
    char utf8[4 * 4096];
    int bytes = WideCharToMultiByte(CP_UTF8, 0, value, (int)length, utf8, sizeof utf8, nullptr, nullptr);
    fwrite(utf8, 1, (size_t)bytes, stdout);
    putchar('\n');
  } else if (!strcmp(what, "mark") && argc > 3) {
    FILE * file = fopen(argv[2], "wb");
    if (!file) return 2;
    fputs(argv[3], file);
    fclose(file);
  } else {
    return 3;
  }
  fflush(stdout);
  return 0;
}
