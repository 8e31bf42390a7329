/* The C API over a list of files in one process: each path inspected with its facts, as
 * kelvara-report --json-lines inspects it; with --json its JSON object is laid out too (but
 * written nowhere). Usage: library_scan [--json] LIST (one path a line). Prints the files, the
 * failures and the seconds. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <kelvara/kelvara.h>

int main(int argc, char **argv) {
    const int json = argc == 3 && strcmp(argv[1], "--json") == 0;
    if (argc != 2 + json) {
        fputs("usage: library_scan [--json] LIST\n", stderr);
        return 64;
    }
    const char *name = argv[argc - 1];
    FILE *list = fopen(name, "r");
    if (list == NULL) {
        perror(name);
        return 66;
    }
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    char *line = NULL;
    size_t capacity = 0;
    ssize_t length;
    unsigned long files = 0, failed = 0, bytes = 0;
    while ((length = getline(&line, &capacity, list)) > 0) {
        if (line[length - 1] == '\n') line[--length] = '\0';
        kelvara_inspection *inspection = kelvara_inspect_path(line, KELVARA_FACTS);
        if (inspection == NULL) return 70;
        if (json) {
            const char *entry = kelvara_json(inspection);
            if (entry == NULL) return 70;
            bytes += strlen(entry);
        }
        if (kelvara_outcome_of(inspection) != KELVARA_OK) ++failed;
        kelvara_free(inspection);
        ++files;
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    free(line);
    fclose(list);
    printf("%lu files, %lu failed, %lu bytes of JSON, %.3f s\n", files, failed, bytes,
           (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9);
    return 0;
}
