int main(int, char **)
{
    return 0; // placeholder until the application shell lands
}
