#include "app/Application.h"
#include "app/Startup.h"

int main(int argc, char *argv[])
{
    corvale::CorvaleApplication app(argc, argv);
    corvale::EndProgram(corvale::RunProgram(app));
}
