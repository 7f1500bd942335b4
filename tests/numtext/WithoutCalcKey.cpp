// A library under numtext's file name that exports something, but not CalcKey.
extern "C" __attribute__((visibility("default"))) int NotCalcKey()
{
    return 0;
}
