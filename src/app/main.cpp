#include "app/Application.h"
#include "app/Startup.h"

int main(int argc, char *argv[])
{
    corvale::CorvaleApplication app(argc, argv);
    return corvale::RunProgram(app);
}
