// Build step: packs a folder of level texts into a content bundle.
//   bundle_packer <source folder> <output bundle file>
#include <cstdio>

#include "platform/bundle/BundleWriter.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bundle_packer <source folder> <output bundle file>\n");
        return 2;
    }
    Status s = BundleWriter::Pack(argv[1], argv[2]);
    if (!s) {
        std::fprintf(stderr, "bundle_packer: %s\n", s.error().c_str());
        return 1;
    }
    return 0;
}
