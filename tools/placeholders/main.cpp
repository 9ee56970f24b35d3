// pw_placeholders: draws the placeholder art listed in tools/placeholders/manifest.json.
#include "placeholders/Placeholders.h"

int main(int argc, char** argv) { return placeholders::Main(argc, argv); }
