# cmake -DSOURCE_DIR=DIR -P no_posix_calls.cmake
#
# Fails, naming file and line, where a C or C++ source below DIR includes a
# POSIX-only header or calls a POSIX-only function or signal: the sources
# checked so must build for Windows with Qt alone.
if(NOT DEFINED SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=DIR -P no_posix_calls.cmake")
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(headers "unistd|fcntl|sys/[a-z_]+|pthread|dirent|poll|spawn|termios|dlfcn|pwd|grp|syslog"
            "|netinet/[a-z_]+|arpa/[a-z_]+|libgen|glob|fnmatch|semaphore|sched")
string(JOIN "" headers ${headers})
set(functions "fork|vfork|exec[lv]p?e?|posix_spawnp?|waitpid|getuid|geteuid|getpid|getppid|kill"
              "|sigaction|sigprocmask|chmod|fchmod|chown|umask|mkdtemp|mkstemp|realpath|setenv"
              "|unsetenv|popen|pclose|isatty|fsync|fdatasync|dup2?|pipe2?|openat|renameat|linkat"
              "|unlinkat|fstatat|symlink|readlink|getpwuid|sysconf|mmap|munmap|usleep|nanosleep")
string(JOIN "" functions ${functions})
set(patterns
  "#[ \t]*include[ \t]*<(${headers})(\\.h)?>"
  "(^|[^A-Za-z0-9_.>:])(::)?(${functions})[ \t]*\\("
  "::(open|close|read|write|stat|lstat|unlink|rename|mkdir|rmdir|access)[ \t]*\\("
  "(^|[^A-Za-z0-9_])SIG(PIPE|HUP|CHLD|ALRM|USR1|USR2|KILL|QUIT)([^A-Za-z0-9_]|$)"
  "(^|[^A-Za-z0-9_])O_(RDONLY|WRONLY|RDWR|CREAT|EXCL|CLOEXEC|NOFOLLOW|DIRECTORY)([^A-Za-z0-9_]|$)")

file(GLOB_RECURSE sources "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.hpp" "${SOURCE_DIR}/*.h"
     "${SOURCE_DIR}/*.c")
set(found 0)
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    # Comments may speak of anything.
    string(REGEX REPLACE "//.*$" "" code "${line}")
    foreach(pattern IN LISTS patterns)
      if(code MATCHES "${pattern}")
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
        message(SEND_ERROR "${name}:${number}: POSIX only: ${line}")
        math(EXPR found "${found} + 1")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()
list(LENGTH sources count)
if(found EQUAL 0)
  message(STATUS "no POSIX calls in ${count} sources below ${SOURCE_DIR}")
endif()
