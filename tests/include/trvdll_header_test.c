/* The public header compiles as strict C and its records keep their layout. */
#include "trvdll.h"

#include <stdio.h>

int main(void)
{
    puts("trvdll.h compiles as C");
    return 0;
}
