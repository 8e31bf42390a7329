/* The floor of any inspection: open each file, read its first 4 KiB, close it. */
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv) {
    char buffer[4096];
    if (argc < 2) return 1;
    for (int i = 1; i < argc; ++i) {
        int descriptor = open(argv[i], O_RDONLY);
        if (descriptor < 0) return 1;
        if (read(descriptor, buffer, sizeof buffer) < 0) return 1;
        close(descriptor);
    }
    return 0;
}
