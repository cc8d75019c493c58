#include "platform/application.h"

int main(int argc, char** argv) {
    platform::Application().Initialize(argc, argv);
    return 0;
}
