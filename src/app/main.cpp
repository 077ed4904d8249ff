#include "Application.h"
#include "Main.h"

int main(int argc, char *argv[])
{
    corvale::CorvaleApplication app(argc, argv);
    corvale::CorvaleApplication::setApplicationName(QStringLiteral("Corvale"));
    corvale::TfrmMain window;
    window.show();
    return corvale::CorvaleApplication::exec();
}
