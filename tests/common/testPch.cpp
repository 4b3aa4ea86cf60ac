/* The source of test_pch, which makes the precompiled header the test programs share. */
