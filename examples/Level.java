/** A level of a small game: its name, its author and its best score. */
public class Level {
    private final String name;
    private final String author;
    private int bestScore;

    public Level(String name, String author) {
        this.name = name;
        this.author = author;
    }

    public String describe() {
        return name + " by " + author + ", best " + bestScore;
    }

    public static void main(String[] args) {
        System.out.println(new Level("Crystal Caves", "Ada").describe());
    }
}
