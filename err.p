DEBUG title demo
DEBUG title demo, paused
DEBUG title demo
DEBUG title 
