// A stand-in for the panel's GPIO library that keeps every lamp write in order, as "led:state"
// words, so that a test can tell which lamp went on or off and when.

#include <string>

static std::string writes;

extern "C" {

unsigned short GPIO_Ver()
{
    return 1;
}

unsigned short GPIO_Init(unsigned short)
{
    return 0;
}

unsigned short GPIO_Read(int)
{
    return 0;
}

unsigned short GPIO_Write(int led, int state)
{
    if (!writes.empty())
        writes += ' ';
    writes += std::to_string(led) + ':' + std::to_string(state);
    return 1;
}

// The writes since the last call, and forgets them.
const char *fakeLampWrites()
{
    static std::string taken;
    taken.swap(writes);
    writes.clear();
    return taken.c_str();
}
}
