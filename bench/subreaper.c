/* Runs a program as a child subreaper of its own descendants, so helpers that double-fork
 * stay in its process tree and are counted with it. Usage: subreaper PROGRAM [ARG...] */
#include <stdio.h>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: subreaper PROGRAM [ARG...]\n");
        return 2;
    }
    /* Kept across exec: the program itself becomes the subreaper. */
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        perror("prctl");
        return 1;
    }
    execvp(argv[1], argv + 1);
    perror(argv[1]);
    return 127;
}
