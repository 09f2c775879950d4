namespace Bench {

public class Counter {
    public int n;

    public void Tick()
    {
        n++;
    }
}

}
