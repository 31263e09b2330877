#include "quenlodar/app.h"

int main() { quenlodar::app_main(); }
