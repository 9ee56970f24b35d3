// Defines one global integer with the value zero and nothing else.
int pw_test_support_anchor = 0;
