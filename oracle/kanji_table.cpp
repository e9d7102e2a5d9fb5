/*
 * Holds a fixed table of fifty numbered stones, each with a number, two short titles and a text,
 * and draws one of them at random. drawStone takes one value from the RandomSource and
 * stoneNumberFor turns it into a stone number. That number less one indexes the table that
 * kanjiStones builds once and hands out by reference. Stone numbers and table positions therefore
 * stay tied: the entry at position i must carry the number i + 1, which the table as written keeps
 * from 1 at the start to 50 at the end. The array is const, so nothing changes after it is built.
 */
#include "kanji_table.h"

#include <cmath>

namespace kojiban {

// Returns the same array on every call. Callers may keep the reference, since a function-local
// static lives until the program ends. The count of fifty is part of the type, so an initialiser
// list longer than fifty entries does not compile.
const std::array<KanjiStone, 50> &kanjiStones() {
    // Built on the first call only; C++ runs the initialisation of a local static once, even when
    // two threads call at the same moment. The entries are in order of their numbers, which is the
    // only order drawStone relies on.
    static const std::array<KanjiStone, 50> stones{{
        {1, QStringLiteral("Actor"), QStringLiteral("Haiyuu"),
         QStringLiteral("You are a good performer. Even if you are in trouble, you can fool people "
                        "with your acting and not let them know about your worries.")},
        {2, QStringLiteral("Apology"), QStringLiteral("Shazai"),
         QStringLiteral("This may be the time to ask for forgiveness for some mistake you may have "
                        "committed.")},
        {3, QStringLiteral("Athlete"), QStringLiteral("Undouka"),
         QStringLiteral(
             "You are a great believer in your ideals and will stand by them at all costs.")},
        {4, QStringLiteral("Bad Influence"), QStringLiteral("Akueikyou"),
         QStringLiteral("You may be under the bad influence of some people or under some kind of "
                        "addiction. Try to let go.")},
        {5, QStringLiteral("Comics"), QStringLiteral("Manga"),
         QStringLiteral("Look at life like a book of comics and you can enjoy it more.")},
        {6, QStringLiteral("Congratulations"), QStringLiteral("Kotobuki"),
         QStringLiteral("Some good news will knock on the doors.")},
        {7, QStringLiteral("Cousin"), QStringLiteral("Itoko"),
         QStringLiteral("Your cousin may need your help.")},
        {8, QStringLiteral("Danger"), QStringLiteral("Kiken"),
         QStringLiteral("There may be some kind of danger in your life. Be careful.")},
        {9, QStringLiteral("Deer"), QStringLiteral("Shika"),
         QStringLiteral("You are graceful like a deer. Enjoy life to the maximum.")},
        {10, QStringLiteral("Disgrace"), QStringLiteral("Chijoku"),
         QStringLiteral("You may fall into disgrace.")},
        {11, QStringLiteral("Dishonor"), QStringLiteral("Fumeiyo"),
         QStringLiteral("Someone may try to dishonor you or blame you for something you are not "
                        "responsible for.")},
        {12, QStringLiteral("Dreamer"), QStringLiteral("Musouka"),
         QStringLiteral("You are a big dreamer. It's time to come back to reality.")},
        {13, QStringLiteral("Earth"), QStringLiteral("Chikyuu"),
         QStringLiteral("Think about the area in life which you want to achieve success in instead "
                        "of trying out hundred different things.")},
        {14, QStringLiteral("Excellence"), QStringLiteral("Yuushuu"),
         QStringLiteral("You will achieve success in whatever project you take up.")},
        {15, QStringLiteral("Explosion"), QStringLiteral("Bakuhatsu"),
         QStringLiteral("Something bad may happen. So prepare yourself for the worst.")},
        {16, QStringLiteral("Fantasy"), QStringLiteral("Kuusou"),
         QStringLiteral("Your dreams and imaginations will come true.")},
        {17, QStringLiteral("Fertility"), QStringLiteral("Tasan"),
         QStringLiteral("This is a good period to start something new.")},
        {18, QStringLiteral("Fighter"), QStringLiteral("Senshi"),
         QStringLiteral("You will be able to overcome all problems in life.")},
        {19, QStringLiteral("Forgiveness"), QStringLiteral("Yousha"),
         QStringLiteral("This may be the time to forgive someone who seeks your forgiveness.")},
        {20, QStringLiteral("Grace of God"), QStringLiteral("Kaminoonchou"),
         QStringLiteral("Do not worry too much. God will protect you from evil.")},
        {21, QStringLiteral("Grief"), QStringLiteral("Hitan"),
         QStringLiteral("Some minor grief may trouble you.")},
        {22, QStringLiteral("Hunter"), QStringLiteral("Karyuudo"),
         QStringLiteral("You will be like the hunter looking for his prey.")},
        {23, QStringLiteral("Innovation"), QStringLiteral("Kakushin"),
         QStringLiteral("This may be the right time to put your innovative plans into action.")},
        {24, QStringLiteral("Jupiter"), QStringLiteral("Mokusei"),
         QStringLiteral("You are in for a lot of good luck. You will also come in possession of "
                        "knowledge and wealth.")},
        {25, QStringLiteral("Self Defence"), QStringLiteral("Kenpou"),
         QStringLiteral("You will have to fight for your self defense.")},
        {26, QStringLiteral("Leadership"), QStringLiteral("Tousotsuryoku"),
         QStringLiteral(
             "You may be appointed the leader for your motivation and inspiration skills.")},
        {27, QStringLiteral("Lone Wolf"), QStringLiteral("Ippikiookami"),
         QStringLiteral("You may live a lonely life and not mingle with anyone.")},
        {28, QStringLiteral("Marriage"), QStringLiteral("Kekkon"),
         QStringLiteral("There may be some social function in your family.")},
        {29, QStringLiteral("Mars"), QStringLiteral("Kasei"),
         QStringLiteral("You will be driven by some force to achieve your goals.")},
        {30, QStringLiteral("Mercury"), QStringLiteral("Suisei"),
         QStringLiteral("This may be the ideal time to get into business deals and partnerships.")},
        {31, QStringLiteral("Modesty"), QStringLiteral("Kenson"),
         QStringLiteral("Your modesty will be your plus point.")},
        {32, QStringLiteral("Neptune"), QStringLiteral("Kaiousei"),
         QStringLiteral("The spiritual side of your personality will develop and you will be able "
                        "to make decisions with a balanced mind.")},
        {33, QStringLiteral("Nobility"), QStringLiteral("Kouki"),
         QStringLiteral("You have an optimistic mind and will go a long way. Your discipline and "
                        "behavior will make all troubles seem small.")},
        {34, QStringLiteral("Nurse"), QStringLiteral("Kangofu"),
         QStringLiteral("You may have to nurture and take care of someone.")},
        {35, QStringLiteral("It"), QStringLiteral("Oni"),
         QStringLiteral("You may be the target for someone's wrath.")},
        {36, QStringLiteral("Opportunity"), QStringLiteral("Kikai"),
         QStringLiteral("Good opportunities will come your way.")},
        {37, QStringLiteral("Pirate"), QStringLiteral("Kaizoku"),
         QStringLiteral("Someone may be out to rob you with their sweet talks. ")},
        {38, QStringLiteral("Pluto"), QStringLiteral("Meiousei"),
         QStringLiteral("This planet is associated with end of old things and new beginnings. You "
                        "will also have lot of spiritual growth.")},
        {39, QStringLiteral("Purity"), QStringLiteral("Seijou"),
         QStringLiteral("All you activities for the day will go on as planned. Nothing will be out "
                        "of regular.")},
        {40, QStringLiteral("Revolution"), QStringLiteral("Kakumei"),
         QStringLiteral("You are well prepared for a fight. Nothing can stop you now.")},
        {41, QStringLiteral("Role Model"), QStringLiteral("Mohan"),
         QStringLiteral("You will be the role model for many people. ")},
        {42, QStringLiteral("Saturn"), QStringLiteral("Dosei"),
         QStringLiteral("This stone represents Saturn. You may face a lot of problems but if you "
                        "think with calm mind you shall find the solution too.")},
        {43, QStringLiteral("Self-Control"), QStringLiteral("Jisei"),
         QStringLiteral("This is the time for reflection and thought. Think about your problems "
                        "and decisions and find out where you have gone wrong.")},
        {44, QStringLiteral("Swordsman"), QStringLiteral("Kenkyaku"),
         QStringLiteral("You are a good fighter. You will find a solution to all your problems.")},
        {45, QStringLiteral("Transformation"), QStringLiteral("Henshin"),
         QStringLiteral("This is the time for metamorphosis and change. If you have been planning "
                        "to change something, then this is the right time.")},
        {46, QStringLiteral("Treasure"), QStringLiteral("Takara"),
         QStringLiteral("Something rich will come in your possession. It may be in the form of "
                        "jewelry or cash.")},
        {47, QStringLiteral("Uranus"), QStringLiteral("Tenousei"),
         QStringLiteral(
             "You are very objective in your dealings. You will come up with innovative ideas.")},
        {48, QStringLiteral("Venus"), QStringLiteral("Kinsei"),
         QStringLiteral("You will have a proper balance in your life. This will bring you a lot of "
                        "happiness.")},
        {49, QStringLiteral("Vitality"), QStringLiteral("Seimeiryoku"),
         QStringLiteral(
             "You are full of vitality and will work towards your goal with a positive mind.")},
        {50, QStringLiteral("Worth"), QStringLiteral("Kachi"),
         QStringLiteral("This is the stone of merit. You will get something of value today.")},
    }};
    // A reference to the one static array, so every index that drawStone takes points into the
    // same storage.
    return stones;
}

// The number is floor(r * 50 + 1) worked out in double. Worked: r = 0 gives 1, r = 0.5 gives 26
// and r = 0.98 gives floor(50.00000095) = 50. For the largest float below 1, which is 1 − 2^-24,
// the double sum is about 50.999997, whose floor is 50. In exact arithmetic each stone covers a
// stretch of r 0.02 wide. An r of 1 or more, or below 0, gives a number outside 1..50.
qint16 stoneNumberFor(float r) {
    // Double precision and the floor keep every stone equally likely and 51 out of reach.
    return static_cast<qint16>(std::floor(static_cast<double>(r) * 50.0 + 1.0));
}

// Takes exactly one value from the source per call, so each draw moves it on by one step. Stone 1
// sits at position 0 and stone 50 at position 49.
const KanjiStone &drawStone(RandomSource &random) {
    // at() checks the index. A number of 0 or less becomes a very large size_t once one is taken
    // away and the result is cast, and like 51 it makes at() throw std::out_of_range rather than
    // read outside the array.
    return kanjiStones().at(static_cast<std::size_t>(stoneNumberFor(random.next()) - 1));
}

} // namespace kojiban
