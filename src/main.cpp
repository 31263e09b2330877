/*
 * Hands control to app_main; if that returns, the exit status is 0.
 */
#include "lib/app.h"

int main() {
  quenlodar::app_main();
}
