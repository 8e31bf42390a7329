/* The floor of any inspection: open a file and read its first 4 KiB. */
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv) {
    char buffer[4096];
    int descriptor;
    if (argc < 2 || (descriptor = open(argv[1], O_RDONLY)) < 0) return 1;
    if (read(descriptor, buffer, sizeof buffer) < 0) return 1;
    close(descriptor);
    return 0;
}
