#include "app/Application.h"

int main(int argc, char** argv) {
    kelvara::app::InspectorApp app(argc, argv);
    app.InitInstance();
    return 0;
}
