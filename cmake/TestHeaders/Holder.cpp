// Builds nothing of its own: the program exists so its precompiled test headers are made with the
// flags of a test program.
int main()
{
	return 0;
}
