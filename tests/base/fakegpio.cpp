// A stand-in for the panel's GPIO library: GPIO_Init answers FAKE_GPIO_INIT_RESULT, and the
// writes it receives are counted so tests can tell whether a lamp was ever driven.

#ifndef FAKE_GPIO_INIT_RESULT
#error "FAKE_GPIO_INIT_RESULT must be defined"
#endif

static int writes = 0;

extern "C" {

unsigned short GPIO_Ver()
{
    return 1;
}

unsigned short GPIO_Init(unsigned short)
{
    return FAKE_GPIO_INIT_RESULT;
}

#ifndef FAKE_GPIO_WITHOUT_READ
unsigned short GPIO_Read(int)
{
    return 0;
}
#endif

unsigned short GPIO_Write(int, int)
{
    ++writes;
    return 1;
}

int fakeGpioWriteCount()
{
    return writes;
}
}
