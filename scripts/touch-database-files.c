/* A library for LD_PRELOAD that plays any other code of a process touching the database's files: a thread of its
 * own opens, reads and closes each file named in MIRTA_TOUCH_FILES (separated by ':') over and over, as a file
 * dialog telling a file's type does, every MIRTA_TOUCH_MICROSECONDS (default 500). The number of rounds goes to
 * the file named in MIRTA_TOUCH_COUNT when the process exits normally. Built and used by scripts/lock-stress.sh. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char* files[8];
static int fileCount;
static unsigned long sleepMicroseconds = 500;
static volatile unsigned long rounds;

static void* Touch(void* unused)
{
    (void)unused;
    for (;;) {
        for (int i = 0; i < fileCount; ++i) {
            const int descriptor = open(files[i], O_RDONLY | O_CLOEXEC);
            if (descriptor >= 0) {
                char byte;
                if (read(descriptor, &byte, 1) < 0) {
                    /* an empty or unreadable file is touched all the same */
                }
                close(descriptor);
            }
        }
        ++rounds;
        usleep(sleepMicroseconds);
    }
    return NULL;
}

static void Report(void)
{
    const char* name = getenv("MIRTA_TOUCH_COUNT");
    FILE* out = name ? fopen(name, "w") : NULL;
    if (out) {
        fprintf(out, "%lu\n", rounds);
        fclose(out);
    }
}

__attribute__((constructor)) static void Start(void)
{
    const char* list = getenv("MIRTA_TOUCH_FILES");
    if (!list || !*list)
        return;
    char* copy = strdup(list);
    for (char* name = strtok(copy, ":"); name && fileCount < 8; name = strtok(NULL, ":"))
        files[fileCount++] = name;
    if (getenv("MIRTA_TOUCH_MICROSECONDS"))
        sleepMicroseconds = strtoul(getenv("MIRTA_TOUCH_MICROSECONDS"), NULL, 10);
    atexit(Report);
    pthread_t thread;
    if (pthread_create(&thread, NULL, Touch, NULL) == 0)
        pthread_detach(thread);
}
