// Defines a zero-initialised integer at global scope with internal linkage.
static int counter;
