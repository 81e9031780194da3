#include "platform/window.h"
#include "shell/startup.h"

int main()
{
    ardeko::platform::Application application;
    return ardeko::RunArdeko();
}
